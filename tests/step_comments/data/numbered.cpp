// A source whose comments number steps instead of saying what happens.
void Start(int& x) {
    x = 1;
    // 2-3. 
    x += 2; // 4. Players.
}
