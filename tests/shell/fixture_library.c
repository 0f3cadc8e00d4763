/* Stand-ins for the turning-point and trading-system libraries: the exports exist by name,
   which is all the start-up binds. */
#ifdef FIXTURE_ZARVO
int ZarvoTPS(void) { return 0; }
int ZLoop(void) { return 0; }
int put_iv(void) { return 0; }
#ifndef FIXTURE_LACKS_EXPORT
int get_iv(void) { return 0; }
#endif
#endif
#ifdef FIXTURE_TRADESYS
int InitTheSystem(void) { return 1; }
int RunTheSystem(void) { return 0; }
int CloseTheSystem(void) { return 1; }
int InitZarvoPlus(void) { return 1; }
int RunZarvoPlus(void) { return 0; }
int CloseZarvoPlus(void) { return 1; }
#endif
