#pragma once

// What a saved text file ends with after its text; kr5 ends a decrypted text with it too.
inline constexpr char SavedTextEnding[] = "\r\n";
