// A wrapped sentence may end a line with a number, as in "rounds the count up to
// 64. NaN gives the smallest count": that is not a step.
int Count() { return 64; }
