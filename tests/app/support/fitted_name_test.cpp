#include "app/support/fitted_name.h"

#include <gtest/gtest.h>

#include "tests/app/support/print_qstring.h"

namespace {

struct FitCase {
    const char* what;
    QString name;
    qsizetype appended;
    QString expected;
};

TEST(FittedName, ANameIsCutAtTheLastWholeGraphemeThatFits) {
    const QString a250(250, 'a');
    const QString emoji = QString::fromUcs4(U"\U0001F600");            // 4 bytes
    const QString accented = QStringLiteral("e\u0301");                // 3 bytes, one grapheme
    const QString flag = QString::fromUcs4(U"\U0001F1FB\U0001F1F3");  // 8 bytes, one grapheme
    const FitCase cases[] = {
        {"short names stay whole", QStringLiteral("Party"), 10, QStringLiteral("Party")},
        {"exactly 255 bytes stays", QString(255, 'a'), 0, QString(255, 'a')},
        {"bytes over 255 go", QString(300, 'a'), 0, QString(255, 'a')},
        {"room is kept for what follows", QString(300, 'a'), 10, QString(245, 'a')},
        {"an emoji is not split", a250 + emoji + emoji, 0, a250 + emoji},
        {"an accent stays with its letter", QString(253, 'a') + accented, 0, QString(253, 'a')},
        {"a flag is not halved", QString(243, 'a') + flag + flag, 0, QString(243, 'a') + flag},
        {"nothing fits", emoji, 252, QString()},
    };
    for (const FitCase& row : cases) {
        SCOPED_TRACE(row.what);
        const QString fitted = fitted_name::fit(row.name, row.appended);
        EXPECT_EQ(fitted, row.expected);
        EXPECT_LE(fitted.toUtf8().size() + row.appended, 255);
    }
}

}  // namespace
