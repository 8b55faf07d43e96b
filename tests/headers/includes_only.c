/* SPDX-License-Identifier: MIT */
/* The public headers and nothing else, for clang's -Weverything: any
   warning is the headers'. */
#include <direrizi/direrizi.h>
#include <direrizi/ini_file.h>
#include <direrizi/version.h>
