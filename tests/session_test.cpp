// The program driven line by line, as an interface drives it: replies come
// while its input stays open, and standard input on a terminal is polled
// like a pipe.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include "e2e.h"
#include "frontend_fixture.h"

TEST(Session, AnswersWhileInputStaysOpen) {
  e2e::Session s(e2e::Options{});
  EXPECT_EQ(s.ReadLine(10000), "feature done=0");
  ASSERT_TRUE(s.WaitFor("ENGINE INITIALIZATION COMPLETE!!", 10000));
  s.SendLine("st 7");
  EXPECT_TRUE(s.WaitFor("\nTime/Move= 6.81 seconds\n", 10000));
  // On a pipe the pager does not pause: the next line is a command.
  s.SendLine("help sd");
  ASSERT_TRUE(s.WaitFor("\nsd <DEPTH>", 10000));
  s.SendLine("st 9");
  EXPECT_TRUE(s.WaitFor("\nTime/Move= 8.77 seconds\n", 10000));
  EXPECT_EQ(s.Output().find("Press 'enter'"), std::string::npos);
  s.SendLine("quit");
  EXPECT_TRUE(s.WaitFor(" Thank you for playing.", 10000));
  EXPECT_EQ(s.Wait(10000), 0);
}

TEST(Session, ClosingInputEndsTheProgram) {
  e2e::Options o;
  o.args = {"-xboard"};
  e2e::Session s(o);
  EXPECT_EQ(s.ReadLine(10000), "feature done=0");
  s.CloseInput();
  EXPECT_EQ(s.Wait(10000), 0);
  EXPECT_EQ(s.ReadLine(1000), "bye");
}

TEST(TerminalInput, PolledWithoutBlocking) {
  ResetFrontEnd();
  {
    StdinTerminal terminal;
    ASSERT_TRUE(terminal.Ready());
    EXPECT_EQ(InputAvailable(), 0);
    // A terminal delivers whole lines: half a line is not yet input.
    ASSERT_TRUE(terminal.Write("sd"));
    usleep(20000);
    EXPECT_EQ(InputAvailable(), 0);
    ASSERT_TRUE(terminal.Write(" 5\n"));
    pollfd p{0, POLLIN, 0};
    poll(&p, 1, 1000);
    EXPECT_EQ(InputAvailable(), 1);
    EXPECT_EQ(ReadInput(0), 0);
    EXPECT_EQ(TakeCommandLine(), "sd 5");
    EXPECT_EQ(InputAvailable(), 0);
  }
  ResetFrontEnd();
}
