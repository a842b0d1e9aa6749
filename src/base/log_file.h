// The numbered log file: the first free name of torvolog.000 ...
// torvolog.999, in the log directory when one is set.
#pragma once

// Opens the first free log file (in log_dir when that names a directory)
// when logging is on; an existing log is never overwritten. Sets log_file
// and log_number; when no log can be opened the run goes unlogged.
void OpenLogFile();

// The number of the log file opened (-1: none).
extern int log_number;
