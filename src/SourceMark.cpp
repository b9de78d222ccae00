#include "SourceMark.h"

uint16_t CurrentSourceMark = SourceModuleIndex(KW_SOURCE_FILE) << SourceMarkLineBits | __LINE__;
const char* CurrentSourceFile = KW_SOURCE_FILE;
