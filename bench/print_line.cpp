// The anchor for the command-line tool: a C++ program that starts, prints one line of
// scene text and exits.
#include <iostream>

int main() { std::cout << "matrix < 0, 0,-1, 0, 1, 0, 1, 0, 0, 0, 0, 0>\n"; }
