// The program runner moved to tests/common; this name stays for the tests that include it here.
#pragma once

#include "tests/common/ProgramRunner.h"
