// The entry point of morva-helper.exe. It reads no command line and always
// ends the process with exit code 0, also when the window could not be
// created.
#include <windows.h>

#include "shell/startup.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (start_main_window())
        run_message_loop();
    ExitProcess(0);
}
