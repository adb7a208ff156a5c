#pragma once

// What the main window's mouse pointer shows, by the numbers the window's design gives the two.
enum class MousePointer {
    Default = 0,
    Hourglass = 11,
};
