" :make runs tessary --check on the current document and fills the quickfix list
" with its messages: FILE:LINE:COLUMN: error|warning: MESSAGE.
if exists('current_compiler')
  finish
endif
let current_compiler = 'tessary'

let s:cpo_save = &cpo
set cpo&vim

CompilerSet makeprg=tessary\ --check\ %:S
CompilerSet errorformat=%f:%l:%c:\ %trror:\ %m,%f:%l:%c:\ %tarning:\ %m,%-G%.%#

let &cpo = s:cpo_save
unlet s:cpo_save
