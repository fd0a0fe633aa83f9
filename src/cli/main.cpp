#include <exception>
#include <span>

#include "cli/cli.h"
#include "cli/console.h"

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> arguments = orvane::cli::Arguments(argc, argv);
    std::vector<const char*> args;
    for (const auto& a : arguments) args.push_back(a.c_str());
    const int status =
        orvane::cli::Run(orvane::cli::ParseArguments(args), orvane::cli::Out(), orvane::cli::Err());
    orvane::cli::Out().flush();
    return status;
  } catch (const std::exception& e) {
    orvane::cli::Err() << e.what() << '\n';
    return orvane::cli::kFailed;
  }
}
