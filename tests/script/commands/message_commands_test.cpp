/*
 * Tests the message-window commands: image commands reaching the window, its setters and queries,
 * text commands building markup, the advance and clear status, and the backlog. TBlankSlots
 * installs itself as the text slots for its lifetime and measures every glyph as 8 x 8, which
 * makes the layout predictable. TPlayedVoices records each file it is asked to play. The fixture's
 * factory makes only message presentations, wiring each one to voices_ and the script's backlog.
 * The fixture also sets a log backlog and widgets, gives the window an 80 x 16 text rect and
 * clears the errors.
 */
#include "imaging/text/text_slots.h"
#include "objects/messages/message_lib.h"
#include "objects/messages/message_voice.h"
#include "objects/controls/object_widgets.h"
#include "script/commands/command_handlers.h"
#include "script/commands/log_backlog.h"
#include "script/commands/command_test.h"

namespace vel {
namespace {

using test::Strings;

// Glyphs 8 pixels wide and tall, drawing nothing.
class TBlankSlots final : public TTextSlots, public TTextSlot {
public:
  // Installing in the constructor and removing in the destructor keeps the global slot pointer
  // valid only while this object lives.
  TBlankSlots() { InstallTextSlots(this); }
  ~TBlankSlots() override { InstallTextSlots(nullptr); }
  TTextSlot* Slot(int32_t) override { return this; }
  void DrawString(TPixelStore&, int32_t, int32_t, std::string_view, int32_t, int32_t, uint32_t, bool,
                  TTextExtent& extent) override {
    // Every string reports an 8 x 8 extent whatever its length, so an 80-pixel-wide area fits ten
    // glyphs per line.
    extent = {8, 8};
  }
};

class TPlayedVoices final : public TMessageVoice {
public:
  void Stop(int32_t) override {}
  void Play(int32_t, const TVoicePlay& voice) override { files.emplace_back(voice.file); }
  bool Playing(int32_t) const override { return false; }
  void FadeOut(int32_t, int32_t) override {}
  Strings files;
};

// The standard commands on a headless host with a backlog, a message window
// "win" (80 x 16 text area, two lines of ten characters) selected.
class MessageCommands : public test::CommandTest {
protected:
  void SetUp() override {
    TObjectFactories factories;
    factories.Presentation = [this](TVelScript& script, ObjectKind kind) -> std::unique_ptr<TPresentationObject> {
      if (kind != ObjectKind::Message) return nullptr;
      TImageOwner owner;
      owner.voice = &voices_;
      // The window receives script.Backlog() when it is created, which is why the backlog is set
      // before "\var" runs.
      return MakeScriptMessageWindow(owner, script.Backlog());
    };
    StartHost(std::move(factories));
    // Must come after StartHost and before "\var,msg,win", which is the call that runs the
    // factory.
    host_->Script().SetBacklog(std::make_unique<TLogDataBacklog>());
    host_->Script().SetWidgets(std::make_unique<TObjectWidgets>());
    Run("\\var,msg,win");
    Run("\\scp,win");
    Run("\\ts,0,0,80,16");
    Run("\\t,{[s,8,8]}");
    ResetErrorLog();
  }

  TVelObjectDataCustom& Object() { return *host_->Script().Objects().Find("0_win,0"); }
  TMessageLib& Window() { return Presentation<TMessageLib>("win"); }
  const TVelLogData& Log() { return dynamic_cast<TLogDataBacklog&>(host_->Script().Backlog()).Data(); }

  // As fixture members, these exist before SetUp and outlive TearDown, so the installed slots and
  // voice pointer stay valid throughout each test.
  TBlankSlots slots_;
  TPlayedVoices voices_;
};

TEST_F(MessageCommands, ImageCommandsReachTheWindow) {
  Run("\\p,12,34,5,0");
  Run("\\?p");
  EXPECT_EQ(Value("ResultInt[0]"), "12");
  EXPECT_EQ(Value("ResultInt[1]"), "34");
  Run("\\e");
  EXPECT_TRUE(Window().Visible());
}

TEST_F(MessageCommands, SettersAndTheirQueries) {
  struct Case {
    const char* set;
    const char* query;
    const char* answer;
  };
  const Case cases[] = {
      {"\\ap,1", "\\?ap", "ResultInt[0]=1"}, {"\\ap,0", "\\?ap", "ResultInt[0]=0"},
      {"\\as,1", "\\?as", "ResultInt[0]=1"}, {"\\ns,24", "\\?ns", "ResultInt[0]=24"},
      {"\\nsw,\"ann\"", "\\?nsw", "ResultStr[0]=ann"},
  };
  for (const Case& c : cases) {
    Run(c.set);
    Run(c.query);
    const std::string answer = c.answer;
    const size_t eq = answer.find('=');
    // Each answer is split at '=' into the variable name and its expected value.
    EXPECT_EQ(Value(answer.substr(0, eq)), answer.substr(eq + 1)) << c.set;
  }
  Run("\\wv,300");
  Run("\\sk,40");
  Run("\\sv,3");
  Run("\\agc,9");
  Run("\\ac,\"bob\"");
  EXPECT_EQ((std::array{Window().VoiceVolume(), Window().VoiceSeek(), Window().VoiceSkipSilence(),
                        Window().VoiceAGCLevel()}),
            (std::array{255, 40, 3, 9}));
  EXPECT_EQ(Window().SpeakerName(), "bob");
  Run("\\ls,1");
  EXPECT_TRUE(Window().Vertical());
  Run("\\ts,1,2,30,40");
  EXPECT_EQ(Window().TextRect(), (TLayoutRect{1, 2, 30, 40}));
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(MessageCommands, TextCommandsAppendMarkup) {
  // logCopy is cleared so that only the markup from the commands below is compared.
  Window().Layout().Values().logCopy.clear();
  Run("\\t,{a,b}");
  Run("\\o,7*6");
  Run("\\n,20");
  Run("\\tp,3,4");
  Run("\\w,300");
  // "\o,7*6" appends its evaluated value 42 as text, while "\n", "\tp" and "\w" append bracketed
  // tags.
  EXPECT_EQ(Window().Layout().Values().logCopy, "a,b42[n,20][p,3,4][w,300]");
  EXPECT_EQ(Errors(), Strings{});

  Run("\\o,\"x\"");
  const Strings errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(Sjis("\\o：不正な値が入力されました：\"x\"")), std::string::npos) << errors[0];
}

TEST_F(MessageCommands, AdvanceClearAndTheWaitStatus) {
  TScriptWidgets& widgets = host_->Script().Widgets();
  // Twenty-six letters exceed two lines of ten, so "\?mc" and the widget status both report 1
  // before "\mc".
  Run("\\t,{abcdefghijklmnopqrstuvwxyz}");
  Run("\\?mc");
  EXPECT_EQ(Value("ResultInt[0]"), "1");
  EXPECT_EQ(widgets.MessageStatus(Object()), 1);
  Run("\\mc");
  EXPECT_EQ(widgets.MessageStatus(Object()), 0);
  Run("\\?mc");
  EXPECT_EQ(Value("ResultInt[0]"), "0");

  Run("\\cc");
  Run("\\t,{abcdefghijklmnopqrstuvwxyz}");
  // A 10000 update moves the status to 2, and "\mc" then brings it to 1.
  Window().Update(0, 10000);
  EXPECT_EQ(widgets.MessageStatus(Object()), 2);
  Run("\\mc");
  EXPECT_EQ(widgets.MessageStatus(Object()), 1);
  Run("\\cc");
  // "\cc" leaves no pending text.
  EXPECT_EQ(Window().Layout().Values().pending, "");
}

TEST_F(MessageCommands, BacklogTakesTheTextWithItsSpeakerAndVoice) {
  // A one-byte v1.ogg is written so that the voice file exists.
  std::ofstream(host_->GameFolder() / "v1.ogg") << "x";
  Run("\\gt");
  EXPECT_EQ(Value("ResultInt[0]"), "0");
  Run("\\ac,\"ann\"");
  // With a second argument of 0, "\wf" only attaches the voice; the empty voices_.files below
  // shows that nothing was played.
  Run("\\wf,\"v1.ogg\",0");
  Run("\\wv,128");
  Run("\\t,{hello}");
  Run("\\gt");
  EXPECT_EQ(Value("ResultInt[0]"), "1");
  Run("\\lg");
  ASSERT_EQ(Log().Count(), 1);
  EXPECT_EQ(Log().GetName(0), "ann");
  EXPECT_EQ(Log().GetVoice(0), "v1.ogg");
  EXPECT_EQ(Log().GetVoiceVolume(0), 128);
  EXPECT_NE(Log().GetText(0).find("hello"), std::string::npos);
  EXPECT_TRUE(voices_.files.empty());
  // Without the second argument, "\wf" plays the file.
  Run("\\wf,\"v1.ogg\"");
  EXPECT_EQ(voices_.files, Strings{"v1.ogg"});
  Run("\\gt");
  EXPECT_EQ(Value("ResultInt[0]"), "0");
}

} // namespace
} // namespace vel
