#pragma once

#include <vector>

// One stroke the user painted in the eraser panel, which appends points while the user drags.
struct EraseStroke {
    struct Point {
        double x = 0;
        double y = 0;
    };
    // Fractions of the image's width and height, in the order they were painted.
    std::vector<Point> points;
    // The brush radius as a fraction of the image's longer side.
    double radius = 0;
};
