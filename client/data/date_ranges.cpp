#include "client/data/date_ranges.h"
