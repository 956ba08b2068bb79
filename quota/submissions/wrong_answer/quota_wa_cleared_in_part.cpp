// The taken courses are cleared with memset(taken, 0, courses), a count of courses, not bytes: only the first quarter is cleared.
#include <cstdio>
#include <cstring>

static int courses = 20000;
static int taken[20000];

int main() {
    int k, m;
    while (std::scanf("%d", &k) == 1 && k != 0) {
        if (std::scanf("%d", &m) != 1) return 0;
        std::memset(taken, 0, courses);
        for (int i = 0; i < k; i++) {
            int x;
            if (std::scanf("%d", &x) != 1) return 0;
            if (x >= 0 && x < courses) taken[x] = 1;
        }
        bool met = true;
        for (int i = 0; i < m; i++) {
            int c, r;
            if (std::scanf("%d %d", &c, &r) != 2) return 0;
            long long got = 0;
            for (int j = 0; j < c; j++) {
                int x;
                if (std::scanf("%d", &x) != 1) return 0;
                if (x >= 0 && x < courses) got += taken[x];
            }
            if (got < r) met = false;
        }
        std::puts(met ? "yes" : "no");
    }
    return 0;
}
