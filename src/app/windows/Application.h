#pragma once

// Sets up Qt, the real dialog and printer services, shows the main window and runs until it closes.
int runKrelvo(int argc, char* argv[]);
