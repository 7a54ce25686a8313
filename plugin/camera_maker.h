#pragma once

// The camera makers the plug-in tells apart: each has its own tether and its own
// meaning for the vendor operation codes.
namespace tethra {

enum class CameraVendor { Fujifilm = 0, Sony = 1, Nikon = 2, Canon = 3, Other = 4 };

}  // namespace tethra
