// How often a category lists each course is tallied in a byte, so a course listed 256 times counts as listed 0 times.
#include <cstdio>
#include <cstring>
#include <vector>

static bool taken[20000];
static unsigned char listed[20000];  // times the current category lists each course

int main() {
    int k, m;
    while (std::scanf("%d", &k) == 1 && k != 0) {
        if (std::scanf("%d", &m) != 1) return 0;
        std::memset(taken, 0, sizeof taken);
        for (int i = 0; i < k; i++) {
            int x;
            if (std::scanf("%d", &x) != 1) return 0;
            if (x >= 0 && x < 20000) taken[x] = true;
        }
        bool met = true;
        std::vector<int> members;
        for (int i = 0; i < m; i++) {
            int c, r;
            if (std::scanf("%d %d", &c, &r) != 2) return 0;
            members.clear();
            for (int j = 0; j < c; j++) {
                int x;
                if (std::scanf("%d", &x) != 1) return 0;
                if (x < 0 || x >= 20000) continue;
                if (listed[x]++ == 0) members.push_back(x);
            }
            long long got = 0;
            for (int x : members) {
                if (taken[x]) got += listed[x];
                listed[x] = 0;
            }
            if (got < r) met = false;
        }
        std::puts(met ? "yes" : "no");
    }
    return 0;
}
