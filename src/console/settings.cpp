// Definitions of the start-up settings with their defaults.
#include "settings.h"

// Holds the values that stand until a start-up source changes them; an empty optional means that
// no file or path has been named.
std::optional<std::string> book_file;
std::optional<std::string> tb_path;
std::optional<std::string> log_dir;
bool logging = true;
bool xboard_mode = false;
bool uci_mode = false;
bool show_pv = true;
int ics_mode = 0;
bool ics_connected = false;
bool test_mode = false;
const char* test_input = nullptr;
const char* test_output = nullptr;
int test_seconds = 0;
bool quit_requested = false;
bool check_failed = false;
FILE* log_file = nullptr;
int speed_test_centiseconds = 300;
