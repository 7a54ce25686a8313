#pragma once

#include <array>

#include "app/models/adjustments.h"

// The kinds of subject whose usual retouch the portrait panel sets in one step.
enum class Subject { female, male, child, senior };

inline constexpr std::array<Subject, 4> kSubjects = {Subject::female, Subject::male, Subject::child,
                                                     Subject::senior};

// "Female" ... in English: the chip translates it, the history step keeps it.
const char* englishLabel(Subject subject);

// `adjustments` with the subject's starting amounts of skin, wrinkle, eye and face-slimming
// work; teeth, hair, make-up and every other edit stay as they are.
Adjustments apply(Subject subject, const Adjustments& adjustments);

// `adjustments` with every portrait retouch undone; the make-up colours, the faces picked for
// retouching and every other edit stay.
Adjustments resetPortrait(const Adjustments& adjustments);
