#pragma once

class QAbstractButton;

// Return and Enter press the button as Space does, so a control reached by Tab answers both.
void clickOnEnter(QAbstractButton* button);
