// The tab commands now live in main/tabs/; this path stays for the benchmarks that include it.
#pragma once
#include "main/tabs/tab_commands.h"
