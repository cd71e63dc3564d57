#pragma once
// A window that reaches below the application layer, which the build must refuse.

#include "app/Library.h"
#include "store/orbMemTable.h"
