#include "reportstore.h"
