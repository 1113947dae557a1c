#include "client/data/pick_lists.h"
