#pragma once

#include <QWidget>

class AppController;

// Opens the Google Drive dialog: the own account's sign-in and what goes up by itself.
class DriveButton : public QWidget {
    Q_OBJECT

public:
    explicit DriveButton(AppController& app, QWidget* parent = nullptr);
};
