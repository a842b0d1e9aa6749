// The configuration file: start-up settings given as "key value" lines.
#pragma once

// Reads the file at `path` and applies its settings (logging, log directory,
// opening book and style, table sizes, tablebases, king-safety scale,
// resignation threshold, score point of view).
void ReadConfigFile(const char* path);
