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
  // The pager holds until a line arrives; the line it takes is no command.
  s.SendLine("help sd");
  ASSERT_TRUE(s.WaitFor("Press 'enter' to continue...\n", 10000));
  s.SendLine("st 9");
  s.SendLine("st 8");
  EXPECT_TRUE(s.WaitFor("\nTime/Move= 7.79 seconds\n", 10000));
  EXPECT_EQ(s.Output().find("Time/Move= 8.77"), std::string::npos);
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
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  ResetFrontEnd();
  int saved = dup(0);
  dup2(slave, 0);

  EXPECT_EQ(InputAvailable(), 0);
  // A terminal delivers whole lines: half a line is not yet input.
  ASSERT_EQ(write(master, "sd", 2), 2);
  usleep(20000);
  EXPECT_EQ(InputAvailable(), 0);
  ASSERT_EQ(write(master, " 5\n", 3), 3);
  pollfd p{0, POLLIN, 0};
  poll(&p, 1, 1000);
  EXPECT_EQ(InputAvailable(), 1);
  EXPECT_EQ(ReadInput(0), 0);
  EXPECT_EQ(TakeCommandLine(), "sd 5");
  EXPECT_EQ(InputAvailable(), 0);

  dup2(saved, 0);
  close(saved);
  close(slave);
  close(master);
  ResetFrontEnd();
}
