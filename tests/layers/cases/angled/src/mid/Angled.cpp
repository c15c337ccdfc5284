#include <left/Left.h>

int angled() { return probe::leftValue(); }
