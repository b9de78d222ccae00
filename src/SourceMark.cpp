#include "SourceMark.h"

SourceLocation CurrentSource = {__FILE__, __LINE__};
