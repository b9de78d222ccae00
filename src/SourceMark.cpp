#include "SourceMark.h"

SourceLocation CurrentSource = {KW_SOURCE_FILE, __LINE__};
