// No include: the declaration alone compiles, and the whole app links.
namespace probe {
int topValue();
}

int forward() { return probe::topValue(); }
