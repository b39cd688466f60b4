// The tab state now lives in main/tabs/; this path stays for the benchmarks that include it.
#pragma once
#include "main/tabs/tabs_state.h"
