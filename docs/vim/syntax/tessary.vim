" Tessary documents. A line that begins with "@" starts a page and names it; on
" every other line links are found as the viewer finds them: the first "<" of
" the rest of the line opens a link, or the first "|" when no "<" follows; the
" first ">" after it closes a page link, or else the next "|" a program link, or
" else the link runs to the end of the line. So a "|" followed anywhere by a "<"
" is plain text. What the viewer does not show of a line is marked: past the 76
" columns of its window (cut below a screen's first row), past the 80
" characters it reads.
if exists('b:current_syntax')
  finish
endif

" Page lines: the whole line is the page's name.
syntax match tessaryPageLine /^@.*$/

" Links opened by "<".
syntax match tessaryPageLink /<[^>]*>/ contains=@tessaryNotShown
syntax match tessaryProgramLink /<\%(.*>\)\@![^|]*|/ contains=@tessaryNotShown
syntax match tessaryOpenLink /<[^>|]*$/ contains=@tessaryNotShown
" Links opened by "|": only where no "<" follows on the line.
syntax match tessaryPageLink /|\%(.*<\)\@![^>]*>/ contains=@tessaryNotShown
syntax match tessaryProgramLink /|\%(.*[<>]\)\@![^|]*|/ contains=@tessaryNotShown
syntax match tessaryOpenLink /|\%(.*[<>]\)\@![^|]*$/ contains=@tessaryNotShown

" What a text line holds beyond what the viewer shows of it.
syntax match tessaryBeyondWindow /\%>76v.\+/ contains=tessaryBeyondLine
syntax match tessaryBeyondLine /\%(^[^@].\{79}\)\@<=.\+/
syntax cluster tessaryNotShown contains=tessaryBeyondWindow,tessaryBeyondLine

highlight default link tessaryPageLine Title
highlight default link tessaryPageLink Underlined
highlight default link tessaryProgramLink Special
highlight default link tessaryOpenLink WarningMsg
highlight default link tessaryBeyondWindow Todo
highlight default link tessaryBeyondLine Error

let b:current_syntax = 'tessary'
