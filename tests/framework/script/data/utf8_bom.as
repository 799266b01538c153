// äöü 日本語
int encoded() {
  return 7;
}
