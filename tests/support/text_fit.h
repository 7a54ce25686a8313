#pragma once

// Whether every text a person reads on a screen is shown whole: a longer translation that
// overruns its label, button or drop-down is cut off on screen, which a picture comparison
// at a tolerance can miss.

#include <QString>
#include <gtest/gtest.h>
#include <vector>

class QWidget;

namespace testsupport {

// The visible labels, buttons and drop-downs under `root` (itself included) whose text is
// wider than the room their box gives it, or, for a label that wraps, taller; each as
// "objectName or class: text".
std::vector<QString> clippedTexts(const QWidget& root);

testing::AssertionResult textsFit(const QWidget& root);

}  // namespace testsupport
