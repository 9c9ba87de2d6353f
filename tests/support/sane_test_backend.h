#pragma once
// SANE's "test" backend for the scanner tests. SANE and QSettings read where
// their configuration lives once per process: call this before the first
// sane_init. It makes a folder with "sane/" (SANE_CONFIG_DIR; write dll.conf
// and test.conf there, read anew at every sane_init) and "config/"
// (XDG_CONFIG_HOME), and returns it; later calls return the same folder.
#include <QString>

QString PrepareSaneTestBackend();
