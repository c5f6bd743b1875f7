// Adding a half before the cast rounds 0.49999997f up, and every negative number the wrong way.
int Nearest(float x) {
  return static_cast<int>(x + 0.5f);
}
