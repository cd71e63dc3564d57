# A small text editor of another program, the target of Paste Back in the desktop tests:
# one text box with the keyboard, whose text is written to the file named first on the
# command line after every change (through a temporary file renamed into place), so that
# the tests read it from outside. The second argument is the window's title; a third,
# "terminal", makes it paste as terminals do: with Shift+Insert, never with Ctrl+V.
set output [lindex $argv 0]
wm title . [lindex $argv 1]
if {[lindex $argv 2] eq "terminal"} {
    event delete <<Paste>> <Control-Key-v> <Control-Lock-Key-V>
}
text .text -width 60 -height 12 -undo 0
pack .text -fill both -expand 1
focus .text

proc SaveText {} {
    global output
    if {![.text edit modified]} return
    set file [open $output.new w]
    fconfigure $file -encoding utf-8 -translation lf
    puts -nonewline $file [.text get 1.0 end-1c]
    close $file
    file rename -force $output.new $output
    .text edit modified 0
}
bind .text <<Modified>> SaveText
# The file exists, empty, once the window is up.
.text edit modified 1
