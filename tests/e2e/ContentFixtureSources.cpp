// The content engine's test fixture (a small pack laid out as the content builder does),
// compiled into this test as well.
#include "platform/content/PackFixture.cpp"
