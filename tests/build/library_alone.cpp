// A program that calls nothing: linked with the whole of one library and the libraries it links, it links
// only when every reference of that library is met by them.
int main() {
    return 0;
}
