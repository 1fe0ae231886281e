// The program the layer checks link: it runs nothing. Every object of one client library goes
// into it with only the libraries below that one, so the link fails on an upward reference.
int main() { return 0; }
