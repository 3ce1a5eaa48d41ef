// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program's files are: its data, its settings, and the files the
// player names on the command line.
#pragma once
#include <string>

// Moves to the directory that holds the data, since every data file is
// opened by a relative name: the executable's own directory, or for an
// installed game the data directory kept at a fixed place beside it.
// Remembers where the player started the program.
void EnterProgramDir(const char *argv0);

extern std::string StartDir;     // where the player started us ("" if unknown)
extern std::string ProgramDir;   // the executable's directory ("" if unknown)
extern bool Installed;           // the data lives apart from the program

// The directory of the settings files, ending in '/', or "" for the working
// directory. An installed game keeps them under $XDG_CONFIG_HOME/grottan
// (~/.config/grottan when that is unset or not absolute); a program run
// beside its data (the build directory) keeps them there while it may write.
std::string SettingsDirFor(bool installed, bool dir_writable, const char *xdg_config_home, const char *home);
std::string SettingsDir();       // for this run
std::string SettingsPath();      // the settings file, read and written
// An older settings file beside the program, read when the one above does
// not exist; "" when that is the same file.
std::string SettingsFallbackPath();

// A relative name from the command line is taken from the directory the
// player started in when the file is there (for a file to write: when that
// directory is writable), otherwise from the program's directory, as it
// always was, so the default level set is found. Absolute names stay.
std::string UserFileFor(const std::string &name, const std::string &start_dir, bool for_writing);
std::string UserFile(const std::string &name, bool for_writing);
