#include "command_line.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace xy::app {

namespace {

struct Options {
    QCommandLineOption workdir{u"workdir"_s,
                               u"The working folder (settings, pictures, config.ini)."_s, u"DIR"_s};
    QCommandLineOption config{u"config"_s,
                              u"The service settings file instead of "
                              u"<working folder>/config.ini."_s,
                              u"FILE"_s};
    QCommandLineOption screenshots{u"screenshots"_s,
                                   u"Save a picture of every window into DIR and end."_s, u"DIR"_s};
    QCommandLineOption capture{u"capture"_s,
                               u"Save pictures of the sign-in window and of the logged-in main "
                               u"window into DIR and end."_s,
                               u"DIR"_s};
    QCommandLineOption packetLog{
        u"packet-log"_s, u"Write every packet both ways (secrets masked) into FILE."_s, u"FILE"_s};
    QCommandLineOption start{
        u"start"_s, u"Start a loop once logged in and its lists have come (wild)."_s, u"LOOP"_s};
    QCommandLineOption monster{u"monster"_s,
                               u"The monster to fight: its position in the list (1 is the "
                               u"first) or its name."_s,
                               u"WHICH"_s};
    QCommandLineOption skill{u"skill"_s,
                             u"The skill to fight with: its position in the list or its name."_s,
                             u"WHICH"_s};
    QCommandLineOption pushTest{u"push-test"_s,
                                u"Send a test message to every push channel and end."_s};
    QCommandLineOption help{{u"h"_s, u"help"_s}, u"Show this help."_s};
};

void Describe(QCommandLineParser& parser, const Options& options) {
    parser.setApplicationDescription(u"星野王国挂机助手"_s);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(options.workdir);
    parser.addOption(options.config);
    parser.addOption(options.screenshots);
    parser.addOption(options.capture);
    parser.addOption(options.packetLog);
    parser.addOption(options.start);
    parser.addOption(options.monster);
    parser.addOption(options.skill);
    parser.addOption(options.pushTest);
    parser.addOption(options.help);
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    Options options;
    QCommandLineParser parser;
    Describe(parser, options);
    CommandLine result;
    if (!parser.parse(arguments)) {
        result.error = parser.errorText();
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.error = u"Unexpected argument: "_s + parser.positionalArguments().first();
        return result;
    }
    result.help = parser.isSet(options.help);
    result.pushTest = parser.isSet(options.pushTest);
    result.workdir = parser.value(options.workdir);
    result.configFile = parser.value(options.config);
    result.screenshotDir = parser.value(options.screenshots);
    result.captureDir = parser.value(options.capture);
    result.packetLogFile = parser.value(options.packetLog);
    result.startLoop = parser.value(options.start);
    result.monster = parser.value(options.monster);
    result.skill = parser.value(options.skill);
    if (parser.isSet(options.workdir) && result.workdir.isEmpty())
        result.error = u"--workdir needs a folder"_s;
    else if (parser.isSet(options.config) && result.configFile.isEmpty())
        result.error = u"--config needs a file"_s;
    else if (parser.isSet(options.screenshots) && result.screenshotDir.isEmpty())
        result.error = u"--screenshots needs a folder"_s;
    else if (parser.isSet(options.capture) && result.captureDir.isEmpty())
        result.error = u"--capture needs a folder"_s;
    else if (parser.isSet(options.packetLog) && result.packetLogFile.isEmpty())
        result.error = u"--packet-log needs a file"_s;
    else if (parser.isSet(options.start) && result.startLoop != u"wild"_s)
        result.error = u"--start knows one loop: wild"_s;
    else if ((parser.isSet(options.monster) || parser.isSet(options.skill)) &&
             result.startLoop.isEmpty())
        result.error = u"--monster and --skill go with --start wild"_s;
    return result;
}

QString CommandLineHelp() {
    return u"Usage: xingye [--workdir DIR] [--config FILE] [--screenshots DIR] [--capture DIR]\n"
           u"              [--packet-log FILE] [--start wild [--monster WHICH] [--skill WHICH]]\n"
           u"  --workdir DIR      the working folder (settings files in ckwz, pictures in cktp,\n"
           u"                     config.ini); default C:\\MoLan on Windows, else\n"
           u"                     $XDG_DATA_HOME/MoLan or ~/.local/share/MoLan\n"
           u"  --config FILE      the service settings instead of <working folder>/config.ini\n"
           u"  --screenshots DIR  save a picture of every window into DIR and end\n"
           u"  --capture DIR      play as usual, save pictures of the sign-in window and of the\n"
           u"                     logged-in main window into DIR, then end\n"
           u"  --packet-log FILE  write every packet both ways into FILE from the start, one\n"
           u"                     readable line each, secrets masked\n"
           u"  --start wild       once logged in and the lists have come, start the wild battle\n"
           u"                     loop as the start button would\n"
           u"  --monster WHICH    the monster: its position in the list (1 is the first) or its\n"
           u"                     name; default the first listed\n"
           u"  --skill WHICH      the skill of the first pet, the same way; default the first\n"
           u"  --push-test        send a test message to every push channel of the working\n"
           u"                     folder, one line each; exit 0 when all were delivered, else 1\n"_s;
}

} // namespace xy::app
