#include "SourceMark.h"

unsigned CurrentSourceMark = SourceModuleIndex(KW_SOURCE_FILE) << 16 | __LINE__;
const char* CurrentSourceFile = KW_SOURCE_FILE;
