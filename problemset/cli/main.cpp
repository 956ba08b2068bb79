// problemset: builds the test data and packages of the problem set from its problem folders,
// checks them, stress-tests the problems with several solutions, zips the packages and
// measures how many plausible mistakes the data lets through.
#include "cli/registry.h"
#include "judging/programs.h"
#include "run/lifetime.h"

#include <csignal>
#include <cstdio>

int main(int argc, char **argv) {
    std::signal(SIGPIPE, SIG_IGN);  // a tool may stop reading before all its input is sent
    int status = 0;
    std::string refusal;
    {
        Lifetime life;  // from here a signal ends every program the command starts, then the command
        try {
            Parsed p = parse(argc, argv);
            Context ctx = resolve(p.opt, p.out, p.command->needs);
            if (p.command->needs.programs && p.command->needs.reach >= Needs::Reach::set)
                build_programs(ctx, p.command->needs.reach == Needs::Reach::output ? ctx.opt.out + "/.cache/programs" : "");
            status = p.command->run(ctx);
        } catch (const Interrupted &) {
        } catch (const UsageError &e) {
            refusal = e.what();
            status = 2;
        } catch (const std::exception &e) {
            refusal = e.what();
            status = 1;
        }
    }  // what is left of its programs ends here
    std::fflush(stdout);
    if (int s = interrupted()) {
        std::fprintf(stderr, "problemset: interrupted by %s; every program it started was ended\n", signal_name(s).c_str());
        return 128 + s;
    }
    if (!refusal.empty()) std::fprintf(stderr, "problemset: %s\n", refusal.c_str());
    return status;
}
