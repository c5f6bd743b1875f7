// Declares a function without a body, so this source emits no code.
int Stray();
