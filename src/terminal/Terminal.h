// Until every half includes FrontEnd.h itself.
#pragma once
#include "terminal/FrontEnd.h"
