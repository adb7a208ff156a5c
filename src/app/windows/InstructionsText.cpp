#include "InstructionsText.h"

namespace {

constexpr char LineEnd[] = "\r\n";
constexpr char BlankLine[] = "\r\n\r\n";

} // namespace

Text InstructionsText::text() {
    Text text;
    // Welcome.
    text += "Welcome to Krelvo Version 5.0! - Make those messages secret!!";
    text += BlankLine;
    text += "  ";
    // The maker.
    text += BlankLine;
    text += "Krelvo Software Company";
    text += LineEnd;
    text += "100 Example Street";
    text += LineEnd;
    text += "Springfield, EX 00000";
    text += LineEnd;
    text += "www.krelvo.example";
    text += LineEnd;
    text += "info@krelvo.example";
    // Notice.
    text += BlankLine;
    text += "Copyright (C) Krelvo Software Company.  All rights reserved.";
    text += BlankLine;
    // What the encryption is good for.
    text += "This program uses non-regulated simple encryption to make your messages secret.  "
            "Someone experienced with encryption could break it, but it is effective against ordinary people "
            "who come across your files.";
    // Overview.
    text += BlankLine;
    text += "This program allows a user to type in or paste in text into the large text box at the top of the "
            "program's window (maximum 30,000 characters) and encrypt it.  A text file (.txt) can also be read in "
            "and encrypted into a KRELVO Version 5 file (.KR5 file).  Even huge text files can be encrypted: the "
            "first part of such a file is shown in the large white text box while the whole file is encrypted.";
    // Keyword.
    text += BlankLine;
    text += "The user may save the text he has typed in (or pasted in), or he may load a text file and encrypt it, "
            "or he may load in an encrypted file (.KR5) and decrypt it.  To decrypt a file, the correct keyword "
            "must be entered.  The keyword is case sensitive: \"Secret\" and \"secret\" are two different "
            "keywords.  The longer the keyword and the shorter the message, the more secure it is.";
    text += BlankLine;
    text += "Whenever a file is encrypted or decrypted, a keyword must be used.  If the wrong keyword is used "
            "during decryption, the message comes out as gibberish.  "
            "You literally have to know the magic word to read an encrypted file!";
    text += BlankLine;
    text += "Please note that there is no backdoor password to decrypt a message.  If you forget the keyword, there "
            "is nothing anyone can do to retrieve your message!";
    text += BlankLine;
    // Limits.
    text += "The whole idea of this program is that you can easily read in a text file and encrypt it, or read in "
            "an encrypted file and decrypt it.  The large white text box holds only 30,000 characters, so a "
            "message typed or pasted into it is limited to 30,000 characters.  Larger files can be used, but only "
            "their first 30,000 characters are displayed.  The entire file is still encrypted and saved, and "
            "likewise the entire file is decrypted and saved.";
    text += BlankLine;
    // Reformatting.
    text += "There may be times when the text in the white text box needs to be reformatted.  Text pasted in "
            "without carriage returns can print off the side of the page.  Pressing the R button reformats the "
            "text so that it prints correctly.  Reformatting a long text can take several minutes.";
    text += BlankLine;
    text += "Because there is a lot of math used in this program, we recommend a computer with Pentium Processor.  "
            "Encryption may take some time to perform (especially when encrypting long documents).  We recommend "
            "machines of 200 MHz or faster.";
    text += BlankLine;
    // Disclaimer.
    text += "Disclaimer: the author and the distributor of this program are not liable for any damages that result "
            "from running or accessing this program.  You use it at your own risk.";
    text += BlankLine;
    // Distribution terms.
    text += "Distribution: this program is free for home users.  Business users pay a fee of $10 per copy, payable "
            "to Krelvo Software Company at the address above.";
    text += BlankLine;
    text += "Enjoy the program!!";
    return text;
}
