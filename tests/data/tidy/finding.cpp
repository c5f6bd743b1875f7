// The whole division drops the remainder before the result becomes a fraction.
double Share(int part, int whole) {
  return 1.0 * (part / whole);
}
