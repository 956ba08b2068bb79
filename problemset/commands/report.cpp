// `problemset report`: the page of what verify and mutants kept, written into the output folder
// and, when asked, opened in the browser.
#include "commands/commands.h"
#include "out/output.h"
#include "report/page.h"
#include "util/files.h"
#include "util/text.h"

#include <cstdio>
#include <filesystem>

int run_report(const Context &ctx) {
    Page page = make_page(ctx);
    std::string path = ctx.opt.out + "/report.html";
    write_output(ctx.opt.out, path, [&] { write_atomic(path, page.html); });
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
    if (ctx.opt.report.open) {
        std::string why = open_page(std::filesystem::absolute(path).string());
        if (!why.empty()) page.warnings.push_back(why + ": the page is " + path);
    }
    for (auto w : page.warnings) {  // one line each, whatever a statement holds
        for (char &c : w)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
        std::fprintf(stderr, "problemset: warning: %s\n", shorten(w, 300).c_str());
    }
    write_json(ctx.opt.json, {{"command", "report"}, {"page", path}, {"limit_differences", page.limit_differences},
                              {"warnings", page.warnings}});
    return 0;
}
