#pragma once

// Throws std::runtime_error with the message in the interface's language: a look file's
// failure reaches the operator as it stands, from whichever worker read the file.
[[noreturn]] void failLookFile(const char* english);
