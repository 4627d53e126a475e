/**
 * Harbour.js
 *
 * Extends the Template class. Overrides the formatRemoteToolbarImage() method
 * and provides a buttonData definition suitable for consumption by the
 * Template class constructor.
 */

Harbour.prototype = new Template();
Harbour.prototype.constructor = Harbour;
Harbour.superclass = Template.prototype;

/**
 * Constructor.
 */
function Harbour()
{
}

/**
 * Initialization method. Used by the constructor,
 * descendant class constructor and nobody else.
 */
Harbour.prototype.init = function(path,vellora)
{
   var data ={
       layers:{
           //Add a test layer
           'testLayer':{}
       },
       remoteToolbar:{
           img:{nodeType:"Resource",url:'Images/tooldesc_blank.gif'},
           format:function(data){
               return '<img name="toolbarRemote" '
               + 'src="' + data.img + '">';
           }
       },
       iconData:{
               floorplan:{nodeType:"Resource",url:"Images/icon_floorplan_floorplan.gif"},
               pano:{nodeType:"Resource",url:"Images/icon_floorplan_panorama.gif"},
               video:{nodeType:"Resource",url:"Images/icon_floorplan_animated_seq.gif"},
               obj3d:{nodeType:"Resource",url:"Images/icon_floorplan_3dobject.gif"},
               still:{nodeType:"Resource",url:"Images/icon_floorplan_still.gif"}
       },
       buttonData:{
               genericButtonLeft:
               {
                   ctor:RemoteButton,
                   image:{nodeType:"Resource",url:'Images/blank_button_left.gif'}
               },
               genericButtonMid:
               {
                   ctor:RemoteButton,
                   image:{nodeType:"Resource",url:'Images/blank_button_middle.gif'}
               },
               genericButtonRight:
               {
                   ctor:RemoteButton,
                   image:{nodeType:"Resource",url:'Images/blank_button_right.gif'}
               },
               leftEnd:
               {
                   ctor:RemoteButton,
                   image:{nodeType:"Resource",url:'Images/framebottomleft_viewer.gif'}
               },
               rightEnd:
               {
                   ctor:RemoteButton,
                   image:{nodeType:"Resource",url:'Images/framebottomright_viewer.gif'}
               },
               toolBarBackground:
               {
                   ctor:RemoteButton,
                   image:{nodeType:"Resource",url:'Images/button_background.gif'}
               },
               mute:
               {
                   ctor:MuteButton,
                   image:{nodeType:"Resource",url:'Images/button_sound.gif'},
                   rolloverImage:{nodeType:"Resource",url:'Images/button_sound_on.gif'},
                   muteImage:{nodeType:"Resource",url:'Images/button_sound_off.gif'},
                   rolloverMuteImage:{nodeType:"Resource",url:'Images/button_sound_off_on.gif'},
                   activeImage:{nodeType:"Resource",url:'Images/button_sound_ani2.gif'},
                   rolloverActiveImage:{nodeType:"Resource",url:'Images/button_sound_ani2_on.gif'},
                   width:32,
                   height:18,
                   remoteId:'toolbarRemote',
                   remoteWidth:76,
                   remoteHeight:18,
                   remoteImage:{nodeType:"Resource",url:'Images/tooldesc_blank.gif'},
                   remoteRolloverImage:{nodeType:"Resource",url:'Images/tooldesc_resumesound.gif'},
                   actions:{
                       mute:"viewer"
                   }
               },
               // Toolbar button data.
               zoomOut:
               {
                   ctor:RemoteButton,
                   image:{nodeType:"Resource",url:'Images/button_zoomout.gif'},
                   rolloverImage:{nodeType:"Resource",url:'Images/button_zoomout_on.gif'},
                   width:32,
                   height:18,
                   remoteId:'toolbarRemote',
                   remoteWidth:76,
                   remoteHeight:18,
                   remoteImage:{nodeType:"Resource",url:'Images/tooldesc_blank.gif'},
                   remoteRolloverImage:{nodeType:"Resource",url:'Images/tooldesc_zoomout.gif'},
                   actions:{
                       zoomOut:"viewer"
                   }
               },
               zoomIn:
               {
                   ctor:RemoteButton,
                   image:{nodeType:"Resource",url:'Images/button_zoomin.gif'},
                   rolloverImage:{nodeType:"Resource",url:'Images/button_zoomin_on.gif'},
                   width:32,
                   height:18,
                   remoteId:'toolbarRemote',
                   remoteWidth:76,
                   remoteHeight:18,
                   remoteImage:{nodeType:"Resource",url:'Images/tooldesc_blank.gif'},
                   remoteRolloverImage:{nodeType:"Resource",url:'Images/tooldesc_zoomin.gif'},
                   actions:{
                       zoomIn:"viewer"
                   }
               },
               help:
               {
                   ctor:RemoteButton,
                   image:{nodeType:"Resource",url:'Images/button_help.gif'},
                   rolloverImage:{nodeType:"Resource",url:'Images/button_help_on.gif'},
                   width:32,
                   height:18,
                   remoteId:'toolbarRemote',
                   remoteWidth:76,
                   remoteHeight:18,
                   remoteImage:{nodeType:"Resource",url:'Images/tooldesc_blank.gif'},
                   remoteRolloverImage:{nodeType:"Resource",url:'Images/tooldesc_help.gif'},
                   actions:{
                   }
               },
               left:
               {
                   ctor:RemoteButton,
                   image:{nodeType:"Resource",url:'Images/button_left.gif'},
                   rolloverImage:{nodeType:"Resource",url:'Images/button_left_on.gif'},
                   width:32,
                   height:18,
                   remoteId:'toolbarRemote',
                   remoteWidth:76,
                   remoteHeight:18,
                   remoteImage:{nodeType:"Resource",url:'Images/tooldesc_blank.gif'},
                   remoteRolloverImage:{nodeType:"Resource",url:'Images/tooldesc_left.gif'},
                   actions:{
                       left:"viewer"
                   }
               },
               stop:
               {
                   ctor:RemoteButton,
                   image:{nodeType:"Resource",url:'Images/button_stop.gif'},
                   rolloverImage:{nodeType:"Resource",url:'Images/button_stop_on.gif'},
                   width:32,
                   height:18,
                   remoteId:'toolbarRemote',
                   remoteWidth:76,
                   remoteHeight:18,
                   remoteImage:{nodeType:"Resource",url:'Images/tooldesc_blank.gif'},
                   remoteRolloverImage:{nodeType:"Resource",url:'Images/tooldesc_stop.gif'},
                   actions:{
                       stop:"viewer"
                   }
               },
               right:
               {
                   ctor:RemoteButton,
                   image:{nodeType:"Resource",url:'Images/button_right.gif'},
                   rolloverImage:{nodeType:"Resource",url:'Images/button_right_on.gif'},
                   width:32,
                   height:18,
                   remoteId:'toolbarRemote',
                   remoteWidth:76,
                   remoteHeight:18,
                   remoteImage:{nodeType:"Resource",url:'Images/tooldesc_blank.gif'},
                   remoteRolloverImage:{nodeType:"Resource",url:'Images/tooldesc_right.gif'},
                   actions:{
                       right:"viewer"
                   }
               },
               enlarge:
               {
                   ctor:RemoteButton,
                   image:{nodeType:"Resource",url:'Images/button_fullscreen.gif'},
                   rolloverImage:{nodeType:"Resource",url:'Images/button_fullscreen_on.gif'},
                   width:32,
                   height:18,
                   remoteId:'toolbarRemote',
                   remoteWidth:76,
                   remoteHeight:18,
                   remoteImage:{nodeType:"Resource",url:'Images/tooldesc_blank.gif'},
                   remoteRolloverImage:{nodeType:"Resource",url:'Images/tooldesc_fullscreen.gif'},
                   actions:{
                       //TODO
                   }
               },
               toolbarGuidedTour:
               {
                   ctor:RemoteButton,
                   image:{nodeType:"Resource",url:'Images/button_guidedtour.gif'},
                   rolloverImage:{nodeType:"Resource",url:'Images/button_guidedtour_on.gif'},
                   width:32,
                   height:18,
                   remoteId:'toolbarRemote',
                   remoteWidth:76,
                   remoteHeight:18,
                   remoteImage:{nodeType:"Resource",url:'Images/tooldesc_blank.gif'},
                   remoteRolloverImage:{nodeType:"Resource",url:'Images/tooldesc_guidedtour.gif'},
                   actions:{
                       guidedTour:"viewer"
                   }
               },

               /*
               // Template button data.
               */
               overview:
               {
                   ctor:Button,
                   image:{nodeType:"Resource",url:'Images/e_pictures.gif'},
                   rolloverImage:{nodeType:"Resource",url:'Images/e_pictures_on.gif'},
                   width:66,
                   height:18,
                   actions:{
                       showGeneralTextLayer:"template"
                   }
               },
               thumbnails:
               {
                   ctor:Button,
                   image:{nodeType:"Resource",url:'Images/e_thumbnails.gif'},
                   rolloverImage:{nodeType:"Resource",url:'Images/e_thumbnails_on.gif'},
                   width:66,
                   height:18,
                   actions:{
                       showThumbnails_Frame:"template"
                   }
               },
               templateGuidedTour:
               {
                   ctor:Button,
                   image:{nodeType:"Resource",url:'Images/e_movie.gif'},
                   rolloverImage:{nodeType:"Resource",url:'Images/e_movie_on.gif'},
                   width:66,
                   height:18,
                   actions:{
                       guidedTour:"viewer"
                   }
               },
               print:
               {
                   ctor:Button,
                   image:{nodeType:"Resource",url:'Images/e_print.gif'},
                   rolloverImage:{nodeType:"Resource",url:'Images/e_print_on.gif'},
                   width:66,
                   height:18,
                   actions:{
                       showPrintDialog:"template"
                   }
               },
               email:
               {
                   ctor:Button,
                   image:{nodeType:"Resource",url:'Images/e_email.gif'},
                   rolloverImage:{nodeType:"Resource",url:'Images/e_email_on.gif'},
                   width:66,
                   height:18,
                   actions:{
                       showEmailLayer:"template"
                   }
               }
       },


       viewerData:{
           'Flash':{
               viewerObject:{
                   attributes:{
                       classid:"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000",
                       codebase:"http://download.macromedia.com/pub/shockwave/cabs/flash/swflash.cab#version=6,0,0,0"
                   }
               },
               viewableTypes:{
                   'pano':{
                       extra:{
                           onError:{nodeType:"Callback",code:"function(err){alert('ERROR:'+err);}"},
                           hotspotSound:{nodeType:"Resource",url:"Images/clip1.mp3"}
                       }
                   }
               }
           },
           'Java':{
               viewerObject:{
                   attributes:{
                       archive:"Orvanto.zip,jl1.0.jar"
                   }
               },
               viewableTypes:{}
           }
       }

   };
   this.registerUsingDefaultData( path, vellora, data );
}

/**
 * This is an example formatting of a custom layer.
 */
 /*
Harbour.prototype.getTestLayerContent = function( reRenderFlag, params )
{
   var str = "";
   str+="<table border=\"1\" cellpadding=\"2\" cellspacing=\"0\"><tr><td>";
   str+="<form name=\"testForm\">Layer: <input type=\"text\" name=\"layerName\" size=\"20\">";
   str+="<input type=\"button\" value=\"View HTML\" onclick=\"var l=document.getElementById(this.form.layerName.value);theVellora.debug(l?l.innerHTML:'No such layer');\">";
   str+="</form>";
   str+="<form name=\"evalForm\">Expression: <input type=\"text\" name=\"expression\" size=\"30\">";
   str+="<input type=\"button\" value=\"Evaluate\" onclick=\"theVellora.debug(eval(this.form.expression.value));\">";
   str+="</form>";
   str+="<input type=\"button\" value=\"unLoad\" onclick=\"theVellora.unLoad();\">";
   str+="<form name=\"changeSizeForm\">w: <input type=\"text\" name=\"w\" size=\"5\"> h: <input type=\"text\" name=\"h\" size=\"5\">";
   str+="<input type=\"button\" value=\"changeSize\" onclick=\"var s=document.getElementById('innerAppletLayer').style;s.width=this.form.w.value+'px';s.height=this.form.h.value+'px';\">";
   str+="</form>";
   str+="</td></tr></table>";
   return str;
}
 */
